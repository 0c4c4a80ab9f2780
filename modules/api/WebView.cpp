#include "modules/api/WebView.h"

namespace pelnatro {

WebView::~WebView() = default;

}  // namespace pelnatro
