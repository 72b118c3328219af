{ Dos as the issue's listings use it: declarations with empty bodies, so that a listing
  can be compiled on a machine without the DOS unit. Nothing here runs. }
unit Dos;

interface

const
  FCarry = $0001; FZero = $0040;
  ReadOnly = $01; Hidden = $02; SysFile = $04; VolumeID = $08; Directory = $10;
  Archive = $20; AnyFile = $3F;

type
  Registers = record
    case Integer of
      0: (AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags: Word);
      1: (AL, AH, BL, BH, CL, CH, DL, DH: Byte);
  end;
  PathStr = string[79];
  DirStr = string[67];
  NameStr = string[8];
  ExtStr = string[4];
  SearchRec = record
    Fill: array[1..21] of Byte;
    Attr: Byte;
    Time: LongInt;
    Size: LongInt;
    Name: string[12];
  end;
  DateTime = record
    Year, Month, Day, Hour, Min, Sec: Word;
  end;

var
  DosError: Integer;

procedure Intr(IntNo: Byte; var Regs: Registers);
procedure MsDos(var Regs: Registers);
procedure GetTime(var Hour, Minute, Second, Sec100: Word);
procedure SetTime(Hour, Minute, Second, Sec100: Word);
procedure GetDate(var Year, Month, Day, DayOfWeek: Word);
procedure SetDate(Year, Month, Day: Word);
procedure GetIntVec(IntNo: Byte; var Vector: Pointer);
procedure SetIntVec(IntNo: Byte; Vector: Pointer);
procedure FindFirst(Path: PathStr; Attr: Word; var F: SearchRec);
procedure FindNext(var F: SearchRec);
procedure FSplit(Path: PathStr; var Dir: DirStr; var Name: NameStr; var Ext: ExtStr);
procedure Exec(Path: PathStr; ComLine: string);
procedure Keep(ExitCode: Word);
procedure UnpackTime(P: LongInt; var T: DateTime);
procedure PackTime(var T: DateTime; var P: LongInt);
function DiskFree(Drive: Byte): LongInt;
function DiskSize(Drive: Byte): LongInt;
function DosVersion: Word;
function EnvCount: Integer;
function EnvStr(Index: Integer): string;
function GetEnv(EnvVar: string): string;

implementation

procedure Intr(IntNo: Byte; var Regs: Registers); begin end;
procedure MsDos(var Regs: Registers); begin end;
procedure GetTime(var Hour, Minute, Second, Sec100: Word);
begin Hour := 0; Minute := 0; Second := 0; Sec100 := 0; end;
procedure SetTime(Hour, Minute, Second, Sec100: Word); begin end;
procedure GetDate(var Year, Month, Day, DayOfWeek: Word);
begin Year := 1994; Month := 1; Day := 1; DayOfWeek := 6; end;
procedure SetDate(Year, Month, Day: Word); begin end;
procedure GetIntVec(IntNo: Byte; var Vector: Pointer); begin Vector := nil; end;
procedure SetIntVec(IntNo: Byte; Vector: Pointer); begin end;
procedure FindFirst(Path: PathStr; Attr: Word; var F: SearchRec); begin DosError := 18; end;
procedure FindNext(var F: SearchRec); begin DosError := 18; end;
procedure FSplit(Path: PathStr; var Dir: DirStr; var Name: NameStr; var Ext: ExtStr);
begin Dir := ''; Name := ''; Ext := ''; end;
procedure Exec(Path: PathStr; ComLine: string); begin end;
procedure Keep(ExitCode: Word); begin end;
procedure UnpackTime(P: LongInt; var T: DateTime); begin end;
procedure PackTime(var T: DateTime; var P: LongInt); begin P := 0; end;
function DiskFree(Drive: Byte): LongInt; begin DiskFree := 0; end;
function DiskSize(Drive: Byte): LongInt; begin DiskSize := 0; end;
function DosVersion: Word; begin DosVersion := 5; end;
function EnvCount: Integer; begin EnvCount := 0; end;
function EnvStr(Index: Integer): string; begin EnvStr := ''; end;
function GetEnv(EnvVar: string): string; begin GetEnv := ''; end;

end.
