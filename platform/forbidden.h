// Force-included into the reader's logic: the C library's I/O, process and environment
// calls fail to compile there, so the logic reaches the outside only through dos.h.
#pragma once

#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>
#else
#include <stdio.h>
#include <stdlib.h>
#endif

#define fopen(...) QV_FORBIDDEN_fopen
#define fread(...) QV_FORBIDDEN_fread
#define fwrite(...) QV_FORBIDDEN_fwrite
#define printf(...) QV_FORBIDDEN_printf
#define fprintf(...) QV_FORBIDDEN_fprintf
#define puts(...) QV_FORBIDDEN_puts
#define getenv(...) QV_FORBIDDEN_getenv
#define system(...) QV_FORBIDDEN_system
