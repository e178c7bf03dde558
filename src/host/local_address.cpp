#include "host/local_address.h"

namespace quillbox {

std::string GetLocalIP() {
  return {};
}  // not written yet

}  // namespace quillbox
