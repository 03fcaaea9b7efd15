// The markup of the full-window fade a relaunch covers the window with.
#include "qstl/video/video.h"

namespace qstl::video {

const char* fade_document_markup() {
  return "<rml><head><style>"
         "body { position: absolute; left: 0; top: 0; right: 0; bottom: 0; width: 100%; height: 100%; "
         "z-index: 1000; background-color: #050B1A; opacity: 0; transition: opacity 0.15s linear-in-out; }"
         "body.on { opacity: 1; }"
         "body.instant { transition: none; }"
         "body.opening { transition: opacity 0.2s cubic-out; }"
         "</style></head><body/></rml>";
}

}  // namespace qstl::video
