#include "player/WebView.h"

namespace pelnatro {

WebView::~WebView() = default;

}  // namespace pelnatro
