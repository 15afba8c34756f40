#pragma once

// libmp3lame's ReplayGain filter and the resamplers run long stretches of
// silence that decay into denormal numbers; on some x86 processors every
// operation on one costs about a hundred cycles, which halves a whole run.
// Flushing them to zero leaves the output bytes as they are (the values are
// far below what a 16-bit sample can hold).
//
// Threads start with the floating-point mode of the thread that starts them,
// so each program sets it first thing in main(), before any thread exists.
namespace denormals {

// Denormal results and inputs become zero on this thread from now on.
void flushToZero();

// Whether this thread flushes denormals (both the results and the inputs).
bool flushedToZero();

} // namespace denormals
