#pragma once
// Folder names of the Windows C library, over the layer's paths.
int _mkdir(const char* path);
int _rmdir(const char* path);
int _chdir(const char* path);
char* _getcwd(char* buffer, int maxlen);  // "\\" separators
