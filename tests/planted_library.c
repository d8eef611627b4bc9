/* A shared library that only leaves a trace: when the loader maps it, it creates the file that
   the environment variable LIFE_PLANTED_MARKER names. sdl_test plants a copy of it where the
   SDL facade must not look, and proves by the missing file that it was never loaded. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void lifePlantedLibraryLoaded(void)
{
    const char* marker = getenv("LIFE_PLANTED_MARKER");
    if (!marker)
        return;
    FILE* file = fopen(marker, "w");
    if (file) {
        fputs("loaded\n", file);
        fclose(file);
    }
}
