#pragma once

#include <cstdint>

// What the caller asks of a QR picture: the symbol version and its size in pixels. The writer
// raises the version when the text needs a larger symbol and then rescales width and height.
struct QrPictureRequest
{
    std::int32_t version = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Writes the QR Code symbol of the zero-terminated text as a 16-bit bitmap file at path: the
// symbol drawn width x height pixels with a light quiet zone of 5 pixels around it (6 on the
// right when the width is odd). width and height are the symbol's pixel size in and out.
// Returns 0 when the file was written, -1 otherwise; an encoding failure also prints
// "<kvlog> qr.EncodeData failed" on standard output.
int WriteQrBitmap(const char* text, const char* path, QrPictureRequest* request, int* width, int* height);
