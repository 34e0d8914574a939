#include <cstdio>

int main()
{
    std::printf("Vardel MIDI sequencer %s\n", VARDEL_VERSION);
    return 0;
}
