#pragma once
#include <string>

namespace Sexy {
class MemoryImage;
}

namespace testing_support {

// A frame against a reviewed picture. On a mismatch the frame and a
// difference picture (magenta where they differ) are written to
// `outputDir`/`outputName`_actual.png and _diff.png, and the failure names
// `label`. PYX_WRITE_REFERENCE=1 writes the reference anew first, to be
// reviewed by eye.
void ExpectMatchesReference(Sexy::MemoryImage* frame, const std::string& reference, const std::string& outputDir,
                            const std::string& outputName, const std::string& label);

}  // namespace testing_support
