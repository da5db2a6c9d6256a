#ifndef ULMORA_RESOURCE_H
#define ULMORA_RESOURCE_H
// Resource ids, shared by ulmora.rc and the window code. Plain defines: the resource compiler
// reads this file too.

// The program's icon group: title bar, taskbar and the program file itself.
#define IDI_ULMORA 1
// Its one image (32 x 32, 256 colours), under the fixed id the group names.
#define IDI_ULMORA_IMAGE 30001

// The 48 x 48 magnifier the user drags onto the target window.
#define IDB_MAGNIFIER 101

#endif
