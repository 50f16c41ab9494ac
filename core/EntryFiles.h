#pragma once
#include <string>

// Whole files and folders, as the engine's file layer resolves them (packaged assets included
// for reading; relative writes go under the writable directory).
namespace entry {

// The whole file in a block from malloc (the caller frees it); 0 and a null block when the
// file is missing or empty.
int readFile(const std::string& path, char*& out);
// Writes the bytes as the whole file (through a temporary file and rename).
bool writeFile(const std::string& path, const char* bytes, int count);
// The absolute value of the engine's size, so a missing file (-1) counts as 1.
int getFileSize(const std::string& path);
bool createFolder(const std::string& path);
bool removeFolder(const std::string& path);

}  // namespace entry
