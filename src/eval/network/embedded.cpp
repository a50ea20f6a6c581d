// The network built into the engine: the file named by VEXA_NETWORK_FILE
// (CMakeLists.txt) copied byte for byte into the program's read-only data
// by the assembler, between network_embedded and network_embedded_end.
#include "eval/network/network.h"

asm(".pushsection .rodata\n"
    ".balign 64\n"
    ".globl network_embedded\n"
    "network_embedded:\n"
    ".incbin \"" VEXA_NETWORK_FILE "\"\n"
    ".globl network_embedded_end\n"
    "network_embedded_end:\n"
    ".byte 0\n"
    ".popsection\n");
