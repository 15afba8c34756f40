#pragma once

#include <lame/lame.h>

#include <memory>

// Handles of libmp3lame, made and used so that several threads may encode and
// decode at once.
namespace encoder::lamelib {

struct LameClose {
    void operator()(lame_t lame) const { lame_close(lame); }
};
struct HipClose {
    void operator()(hip_t hip) const { hip_decode_exit(hip); }
};
using Lame = std::unique_ptr<lame_global_flags, LameClose>;
using Hip = std::unique_ptr<hip_global_flags, HipClose>;

// Fills libmp3lame's shared tables the first time it is called; every later
// call returns at once. Called where an encoder is chosen, on the thread that
// starts the workers, and again by every new handle.
void initializeOnce();
// A new encoder that prints nothing; null when it cannot be made.
Lame newLame();
// lame_init_params.
int initParams(lame_t lame);
// A new decoder that prints nothing; null when it cannot be made.
Hip newHip();
// hip_decode1_headersB.
int decodeFrame(hip_t hip, unsigned char* bytes, size_t length, short left[], short right[],
                mp3data_struct* data, int* delay, int* padding);

} // namespace encoder::lamelib
