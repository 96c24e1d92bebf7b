// The DOS viewer left out of this build: images carry only the message that
// their entry code prints under DOS.
#include <cstddef>
#include <cstdint>

extern const uint8_t kDosViewerCode[] = {0};
extern const std::size_t kDosViewerCodeSize = 0;
extern const uint8_t kDosViewerBody[] = {0};
extern const std::size_t kDosViewerBodySize = 0;
