#pragma once

namespace avuz {

// The readers that need FFmpeg and GraphicsMagick (pictures of other kinds,
// AVI video, lossless JPEG) live in a module of their own, loaded the first
// time one of them is used: a program that reads no such file does not
// spend its start loading those libraries and the hundred more they bring.
// The module's function of that name; throws GIFException when the module
// cannot be loaded.
void* MediaModuleFunction(const char* name);

// The module's function of that name as the function type it has.
template <typename Function>
Function* MediaFunction(const char* name) {
  return reinterpret_cast<Function*>(MediaModuleFunction(name));
}

} // namespace avuz
