#pragma once

#include <cstddef>

// Memory for coroutine frames: a name in flight lives in a handful of them,
// made and freed at the rate names are checked, so each thread keeps the
// blocks it freed for its next frames of the same size.
void *AllocateFrame(std::size_t size);
void FreeFrame(void *frame, std::size_t size) noexcept;
