#pragma once

// Qt keeps some scene-graph textures and font data alive until the process
// ends; LeakSanitizer reports them at exit. Include this header in exactly one
// translation unit of a program (its main) to suppress leaks whose
// allocation passes through Qt's own libraries. Leaks of our code stay
// reported.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Gui.so\n"
           "leak:libQt6Quick.so\n"
           "leak:libQt6Qml.so\n"
           "leak:libQt6Core.so\n"
           "leak:libfontconfig.so\n";
}
#endif
