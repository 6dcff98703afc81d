#pragma once

// The module's entry points, the only names it shows: everything else in
// it, the core's pieces it carries included, stays its own.
#define AVUZ_MEDIA_EXPORT extern "C" __attribute__((visibility("default")))
