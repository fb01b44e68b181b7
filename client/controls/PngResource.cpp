/*
 * Finds a PNG picture in a module's resources, checks its signature and passes the bytes to the
 * platform's image decoder.
 */
#include "client/controls/PngResource.h"

#include <cstring>

#include "platform/winuser.h"

HBITMAP LoadPngResource(UINT id, HINSTANCE module)
{
    HRSRC res = FindResource(module, MAKEINTRESOURCE(id), "PNG");
    if (!res)
        return nullptr;
    // The pointer leads into the loaded module itself, so there is nothing to free afterwards.
    HGLOBAL mem = LoadResource(module, res);
    const void* data = mem ? LockResource(mem) : nullptr;
    const DWORD size = SizeofResource(module, res);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Only PNG pictures: the decoder would also take a BMP.
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return nullptr;
    return PlatformDecodeImage(data, size, TRUE);
}
