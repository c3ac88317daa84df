// Owners of Win32 handles: UniqueHandle kinds for the handles this program
// closes. Win32 code only (it brings in windows.h).
#pragma once

#include <windows.h>

#include "util/Handle.hpp"

namespace jw {

using UniqueFileHandle = UniqueHandle<HANDLE, ::CloseHandle, -1>;  // CreateFileW
using UniqueGlobal = UniqueHandle<HGLOBAL, ::GlobalFree>;
using UniqueDC = UniqueHandle<HDC, ::DeleteDC>;  // CreateCompatibleDC
template <typename T>
using UniqueGdi = UniqueHandle<T, ::DeleteObject>;  // fonts, brushes, pens, bitmaps
template <typename T>
using UniqueLocal = UniqueHandle<T, ::LocalFree>;  // FORMAT_MESSAGE_ALLOCATE_BUFFER

}  // namespace jw
