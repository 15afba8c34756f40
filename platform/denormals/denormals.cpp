/*
 * Sets and reads the SSE MXCSR flush-to-zero and denormals-are-zero bits for the calling thread.
 * Without SSE, setting them does nothing and the query reports true.
 */
#include "platform/denormals/denormals.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#define LEXIPHON_HAVE_MXCSR 1
#endif

namespace denormals {

void flushToZero() {
#ifdef LEXIPHON_HAVE_MXCSR
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

bool flushedToZero() {
#ifdef LEXIPHON_HAVE_MXCSR
    return _MM_GET_FLUSH_ZERO_MODE() == _MM_FLUSH_ZERO_ON &&
           _MM_GET_DENORMALS_ZERO_MODE() == _MM_DENORMALS_ZERO_ON;
#else
    return true;
#endif
}

} // namespace denormals
