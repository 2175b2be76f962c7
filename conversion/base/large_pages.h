// Memory for the buffers of megabytes that a photo needs, taken straight from the system and
// backed by large pages where the kernel offers them. On a virtual machine every first touch
// of a 4 KiB page is a fault costing microseconds: filling a 27-megapixel photo's buffers a
// page at a time took a third of a batch's processor time, with 2 MiB pages almost none.
#pragma once

#include <cstddef>

namespace druvenke {

// Under AddressSanitizer photo bytes stay on the heap, where it sees a read past their end.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBytesInLargePages = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBytesInLargePages = false;
#else
inline constexpr bool kBytesInLargePages = true;
#endif
#else
inline constexpr bool kBytesInLargePages = true;
#endif

// Address space for bytes, its pages taken from the system as they are first written; with
// noReserve, beyond what the system would promise (for a range of which only the start may be
// used). Null when the system gives none.
void* mapLargeMemory(std::size_t bytes, bool noReserve = false);
// Gives back what mapLargeMemory(bytes) returned.
void unmapLargeMemory(void* memory, std::size_t bytes);

}  // namespace druvenke
