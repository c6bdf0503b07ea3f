#include "lib/setup.hpp"

namespace velmoran {

// Set by the build (VELMORAN_SERVICE_ORIGIN); test builds point it at a local fixture.
const std::string_view kServiceOrigin = VELMORAN_SERVICE_ORIGIN;

}  // namespace velmoran
