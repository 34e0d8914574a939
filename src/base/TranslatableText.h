#pragma once

// Marks a fixed text of the core that the interface shows (an error or a
// message) for the translation tools, in the context "Messages"; the Qt layer
// shows it translated. Without Qt it is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
