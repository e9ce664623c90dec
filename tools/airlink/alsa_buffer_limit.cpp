// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the bench's modem, it caps the ALSA buffer the modem asks for at AIR_BUFFER_US
// microseconds, so the modem runs no further ahead of the air than a sound card lets it; the
// bench's null device would otherwise take a whole transmission at once. The library's own
// declarations are written out here, so no ALSA headers are needed.
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

struct Pcm;  // snd_pcm_t
struct HwParams;  // snd_pcm_hw_params_t

extern "C" int snd_pcm_hw_params(Pcm* pcm, HwParams* params)
{
    using Apply = int (*)(Pcm*, HwParams*);
    using SetTime = int (*)(Pcm*, HwParams*, unsigned*, int*);
    const auto apply = reinterpret_cast<Apply>(dlvsym(RTLD_NEXT, "snd_pcm_hw_params", "ALSA_0.9"));
    const auto setTime =
        reinterpret_cast<SetTime>(dlvsym(RTLD_NEXT, "snd_pcm_hw_params_set_buffer_time_near", "ALSA_0.9.0rc4"));
    if (!apply)
        return -1;
    if (const char* limit = std::getenv("AIR_BUFFER_US"); limit && setTime) {
        unsigned time = static_cast<unsigned>(std::strtoul(limit, nullptr, 10));
        int direction = 0;
        const int result = setTime(pcm, params, &time, &direction);
        std::fprintf(stderr, "audio buffer limited to %u us (%d)\n", time, result);
    }
    return apply(pcm, params);
}
