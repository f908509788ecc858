#pragma once
// How the C library's allocator serves a process that runs for weeks while media threads come and
// go: every movie starts libVLC's input, decoder and output threads (and the software renderer's)
// afresh, and they allocate and free picture buffers of a megabyte and more.
//
// By default glibc gives such threads arenas of their own (up to eight per processor) and, once a
// large block has been freed, raises its threshold for serving blocks from the operating system's
// pages directly; the picture buffers of later movies then land in the arenas, which keep what is
// freed in them. The player grew about 5 MiB per movie that way while the memory in use stayed
// level. docs/PERFORMANCE.md ("A player left alone") has the measurements.
namespace lodgeview {

// Call first thing in main, before any thread exists: at most `arenas` arenas, and blocks of
// 128 KiB and more always mapped on their own, so that freeing them returns them at once.
void SetLongRunHeapPolicy(int arenas = 2);

// Hands the free pages inside the arenas back to the operating system. Takes the allocator's
// locks for a few milliseconds: call it off the user-interface thread, after a teardown.
void ReturnFreeHeap();

} // namespace lodgeview
