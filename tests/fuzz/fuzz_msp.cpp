// libFuzzer target: MSP text.
#include "fuzz_msms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    molvex::fuzz::readSpectra(molvex::SpectrumFormat::msp, data, size);
    return 0;
}
