#pragma once
// Low-level file names of the Windows C library, over the layer's paths.
#include <cstdint>
#include "platform/wintypes.h"

int _access(const char* path, int mode);  // modes 0, 2, 4, 6; folders count
int _unlink(const char* path);
int _chmod(const char* path, int mode);
long _filelength(int fd);
long long _filelengthi64(int fd);
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
struct _finddata_t {
  unsigned attrib;
  int64_t time_create;
  int64_t time_access;
  int64_t time_write;
  uint32_t size;
  char name[260];
};
intptr_t _findfirst(const char* pattern, struct _finddata_t* fileinfo);  // -1 when nothing matches
int _findnext(intptr_t handle, struct _finddata_t* fileinfo);
int _findclose(intptr_t handle);
