{ Crt as the issue's listings use it: declarations with empty bodies, so that a listing
  can be compiled on a machine without the DOS unit. Nothing here runs. }
unit Crt;

interface

const
  Black = 0; Blue = 1; Green = 2; Cyan = 3; Red = 4; Magenta = 5; Brown = 6; LightGray = 7;
  DarkGray = 8; LightBlue = 9; LightGreen = 10; LightCyan = 11; LightRed = 12;
  LightMagenta = 13; Yellow = 14; White = 15; Blink = 128;
  BW40 = 0; CO40 = 1; BW80 = 2; CO80 = 3; Mono = 7; Font8x8 = 256;

var
  TextAttr: Byte;
  LastMode: Word;
  CheckBreak, CheckSnow, DirectVideo: Boolean;
  WindMin, WindMax: Word;

procedure ClrScr;
procedure ClrEol;
procedure InsLine;
procedure DelLine;
procedure GotoXY(X, Y: Byte);
function WhereX: Byte;
function WhereY: Byte;
procedure TextColor(Color: Byte);
procedure TextBackground(Color: Byte);
procedure HighVideo;
procedure LowVideo;
procedure NormVideo;
procedure TextMode(Mode: Integer);
procedure Window(X1, Y1, X2, Y2: Byte);
function KeyPressed: Boolean;
function ReadKey: Char;
procedure Delay(Ms: Word);
procedure Sound(Hz: Word);
procedure NoSound;

implementation

procedure ClrScr; begin end;
procedure ClrEol; begin end;
procedure InsLine; begin end;
procedure DelLine; begin end;
procedure GotoXY(X, Y: Byte); begin end;
function WhereX: Byte; begin WhereX := 1; end;
function WhereY: Byte; begin WhereY := 1; end;
procedure TextColor(Color: Byte); begin end;
procedure TextBackground(Color: Byte); begin end;
procedure HighVideo; begin end;
procedure LowVideo; begin end;
procedure NormVideo; begin end;
procedure TextMode(Mode: Integer); begin end;
procedure Window(X1, Y1, X2, Y2: Byte); begin end;
function KeyPressed: Boolean; begin KeyPressed := False; end;
function ReadKey: Char; begin ReadKey := #0; end;
procedure Delay(Ms: Word); begin end;
procedure Sound(Hz: Word); begin end;
procedure NoSound; begin end;

end.
