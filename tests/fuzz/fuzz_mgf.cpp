// libFuzzer target: MGF text.
#include "fuzz_msms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    molvex::fuzz::readSpectra(molvex::SpectrumFormat::mgf, data, size);
    return 0;
}
