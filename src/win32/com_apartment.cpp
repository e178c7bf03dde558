#include <stdexcept>

#include "win32/win32_handles.h"

namespace quillbox::win32 {

ComApartment::ComApartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // S_FALSE: already initialised the same way on this thread; it still needs its uninitialise.
  if (FAILED(result)) throw std::runtime_error("COM cannot be initialised on this thread");
  initialised_ = true;
}

ComApartment::~ComApartment() {
  if (initialised_) CoUninitialize();
}

}  // namespace quillbox::win32
