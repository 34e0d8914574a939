#pragma once
// The C interface between the program and a plug-in library (*.VPG). A plug-in
// exports any of these functions under exactly these names. Texts are
// NUL-terminated, owned by the plug-in and valid while it is loaded. The window
// argument is the calling view's top-level widget (a QWidget*), for dialogs.
#include <cstdint>

extern "C" {
typedef const char* (*vpGetPluginNameProc)(void);
typedef const char* (*vpGetCopyrightProc)(void);
typedef void (*vpGetIDProc)(uint16_t* id1, uint16_t* id2);
typedef int32_t (*vpGetGroupIDsProc)(void);
typedef const char* (*vpGetDisplayNameOfGroupIDProc)(int32_t index, uint16_t* groupId);
// Writes records (16-bit little-endian length, then that many bytes of one data
// block; length 0 ends) into buffer; nonzero on success.
typedef int32_t (*vpGeneratePluginDataProc)(void* window, int32_t groupId, uint8_t* buffer, int32_t size);
// Edits one block in place; the new length of the block, 0 for no change.
typedef int32_t (*vpEditPluginDataProc)(void* window, uint8_t* block, int32_t size);
typedef int32_t (*vpSetValueProc)(uint8_t* block, int32_t length, uint32_t value);
typedef int32_t (*vpSetStringProc)(uint8_t* block, int32_t length, const char* text);
typedef int32_t (*vpConfigDialogProc)(void* window);
}

// Layout of a plug-in data block (the data of an EVENT_PLUGIN event).
namespace PluginBlock {
constexpr int32_t Id1Offset = 0;            // 16-bit: plug-in that made the block
constexpr int32_t Id2Offset = 2;            // 16-bit
constexpr int32_t ValueOffset = 12;         // unsigned 32-bit value stepped by the event list
constexpr int32_t NameOffset = 16;          // NUL-terminated name text
constexpr int32_t ValueTextOffset = 48;     // NUL-terminated value text
constexpr int32_t MessageLengthOffset = 64; // 16-bit length of the message template
constexpr int32_t MessageOffset = 66;       // message template (data template byte code)
constexpr int32_t EditBufferSize = 256;
constexpr int32_t GenerateBufferSize = 65536;
} // namespace PluginBlock
