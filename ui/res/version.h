#ifndef ULMORA_VERSION_H
#define ULMORA_VERSION_H
// The one place the version is written; the version record in ulmora.rc is built from it.

#define ULMORA_VERSION_MAJOR 1
#define ULMORA_VERSION_MINOR 0
#define ULMORA_VERSION_BUILD 0
#define ULMORA_VERSION_REVISION 6

// As the version record shows it: minor two digits, revision four.
#define ULMORA_VERSION_TEXT "1.00.0006"

#endif
