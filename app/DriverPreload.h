#pragma once
// Loads the system's OpenGL driver libraries on a worker while the rest of start-up runs:
// making the application object creates an OpenGL context (the web view needs one shared),
// and loading the driver (with its code generator) is most of that cost. What the worker
// loaded is found already loaded when the context is made; nothing else changes.

namespace pelnatro {

// Starts the loading and returns at once. Libraries that are not there are skipped.
void PreloadGraphicsDriver();

}  // namespace pelnatro
