{ What Turbo Pascal's System unit has and a 32- or 64-bit compiler's lacks: the port arrays.
  The listings' check loads this unit before their own uses clause. Memory is reached through
  Ptr(Segment, Offset), which both know; Mem[Segment:Offset] only the 16-bit compilers parse. }
unit TpSys;

interface

var
  Port: array[0..$FFFF] of Byte;
  PortW: array[0..$FFFF] of Word;

implementation

end.
