#pragma once

#include <windows.h>

#include "win32/picture.h"

namespace quillbox::win32 {

// How a picture is stretched to fill its control: Crisp keeps every pixel square (the QR
// code's modules must stay sharp for a camera), Smooth averages (a photo-like splash).
enum class Stretch { Crisp, Smooth };

// Registers the picture window class (kPictureClass) once per process.
void RegisterPictureClass();

// A child window that draws its picture stretched to fill it; empty until SetPicture.
HWND CreatePictureWindow(HWND parent, int controlId, Stretch stretch);

void SetPicture(HWND window, Picture picture);
// The size of the picture shown, {0, 0} when there is none.
SIZE PictureSize(HWND window);

}  // namespace quillbox::win32
