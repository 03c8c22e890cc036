// The signature reader on any file content: every status is an answer, none
// a crash.
#include "platform/CodeSignature.h"
#include "tests/fuzz/FuzzSupport.h"

QLK_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qlk;
    const QByteArray content = fuzz::bytesOf(data, size);
    platform::SignatureStatus status = platform::SignatureStatus::Unsigned;
    const QByteArray signer = platform::signerCertificate(content, &status);
    platform::verifySignature(content, signer);
    platform::unsignedContent(content);
    platform::certificateDer(content);
    platform::hasElfMagic(content.left(4));
    return 0;
}
