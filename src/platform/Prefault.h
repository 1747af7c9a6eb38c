#pragma once
// Fresh memory for a large block that is about to be written from start to end: the kernel maps
// all its pages in one step instead of taking one page fault per 4 KiB page as the writes reach
// it. A load of a million events writes 32 MB of new memory, and on a virtual machine the faults
// alone cost more than reading the file. The whole 2 MiB pages inside the block are asked for as
// large pages. Only a hint: where the system does not support it,
// nothing happens and the writes fault the pages in as usual.
#include <cstddef>

void prefaultForWrite(void* begin, std::size_t bytes);
