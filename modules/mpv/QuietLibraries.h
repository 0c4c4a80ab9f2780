#pragma once
// The libraries under libmpv (ALSA, PipeWire, VA-API, the GPU interop loaders) print on the
// terminal by themselves when a device or a driver they probe is missing. A normal run
// keeps them quiet; a verbose run (PELNATRO_VERBOSE) lets them speak.

namespace pelnatro {

// Whether PELNATRO_VERBOSE asks for the libraries' messages (any value but "" and "0").
bool VerbosePlayback();

// Before libmpv starts: turns the libraries' own messages off where they have a switch for
// it (an environment variable already set is left as it is; ALSA's error handler). Does
// nothing in a verbose run.
void QuietPlaybackLibraries();

// How libmpv decodes in hardware: its hwdec and gpu-hwdec-interop values.
struct HardwareDecoding {
    const char* hwdec;
    const char* interop;
};
// With NVIDIA's CUDA library installed, libmpv's own safe choice among every method;
// without it, VA-API alone (Intel, AMD): the other probes (CUDA, VDPAU) could only fail,
// and their libraries print that they did.
HardwareDecoding HardwareDecodingChoice();

}  // namespace pelnatro
