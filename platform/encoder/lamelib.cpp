#include "platform/encoder/lamelib.h"

#include <mutex>

namespace encoder::lamelib {

namespace {

// libmp3lame keeps state outside its instances:
// - lame_init fills a logarithm table once, behind an unguarded flag;
// - lame_init_params fills the quantizer's power tables (shared by all
//   encoders) for every new encoder. It stores the same values each time, so
//   an encoder running meanwhile reads the values it expects; two set-ups at
//   once must still not overlap;
// - hip_decode_init fills the decoder's shared synthesis tables;
// - hip_decode1_headersB decodes every frame into one static buffer, shared by
//   all decoders, and copies the samples out of it before it returns.
// One lock around these calls makes encoding and decoding on several threads
// safe; the encoding itself (lame_encode_buffer_int and the rest) runs
// unlocked.
std::mutex& libraryLock() {
    static std::mutex lock;
    return lock;
}

void quiet(const char* /*format*/, va_list /*args*/) {}

// Fills the library's shared tables once, with one encoder and one decoder set
// up and closed again, so that no thread ever sees a table half made: the
// first set-up of the process is over before any later one begins.
void fillSharedTables() {
    const std::scoped_lock guard(libraryLock());
    if (lame_t lame = lame_init()) {
        lame_set_errorf(lame, quiet);
        lame_set_debugf(lame, quiet);
        lame_set_msgf(lame, quiet);
        lame_set_num_channels(lame, 1);
        lame_set_in_samplerate(lame, 16000);
        lame_init_params(lame);
        lame_close(lame);
    }
    if (hip_t hip = hip_decode_init()) {
        hip_decode_exit(hip);
    }
}

} // namespace

void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, fillSharedTables);
}

Lame newLame() {
    initializeOnce();
    Lame lame;
    {
        const std::scoped_lock guard(libraryLock());
        lame.reset(lame_init());
    }
    if (lame &&
        (lame_set_errorf(lame.get(), quiet) != 0 || lame_set_debugf(lame.get(), quiet) != 0 ||
         lame_set_msgf(lame.get(), quiet) != 0)) {
        lame.reset();
    }
    return lame;
}

int initParams(lame_t lame) {
    const std::scoped_lock guard(libraryLock());
    return lame_init_params(lame);
}

Hip newHip() {
    initializeOnce();
    Hip hip;
    {
        const std::scoped_lock guard(libraryLock());
        hip.reset(hip_decode_init());
    }
    if (hip) {
        hip_set_errorf(hip.get(), quiet);
        hip_set_debugf(hip.get(), quiet);
        hip_set_msgf(hip.get(), quiet);
    }
    return hip;
}

int decodeFrame(hip_t hip, unsigned char* bytes, size_t length, short left[], short right[],
                mp3data_struct* data, int* delay, int* padding) {
    const std::scoped_lock guard(libraryLock());
    return hip_decode1_headersB(hip, bytes, length, left, right, data, delay, padding);
}

} // namespace encoder::lamelib
