#ifndef ULMORA_RESOURCE_H
#define ULMORA_RESOURCE_H
// Resource ids, shared by ulmora.rc and the window code. Plain defines: the resource compiler
// reads this file too.

// The program's icon group: title bar, taskbar and the program file itself.
#define IDI_ULMORA 1
// Its one image (32 x 32, 256 colours), under the fixed id the group names.
#define IDI_ULMORA_IMAGE 30001
// The same picture with a green mark: the notification-area icon while the lines go out.
#define IDI_ULMORA_SENDING 2
#define IDI_ULMORA_SENDING_IMAGE 30002

// The 48 x 48 magnifier the user drags onto the target window.
#define IDB_MAGNIFIER 101

// The 运行设置 dialog. Its fields are numbered in the order of RunSettingsDialogList (five
// edits, three check boxes): the code finds field i at IDC_RUN_SETTING_FIRST + i.
#define IDD_RUN_SETTINGS 200
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
// The 发送格式 dialog: the keys before a message, the pause, the keys after it, the longest message.
#define IDD_SEND_FORMAT 500
#define IDC_FORMAT_BEFORE 501
#define IDC_FORMAT_PAUSE 502
#define IDC_FORMAT_AFTER 503
#define IDC_FORMAT_MAX_LENGTH 504

#endif
#define IDC_RUN_SETTING_FIRST 201
#define IDC_STOP_AFTER_LINES 201
#define IDC_STOP_AFTER_MINUTES 202
#define IDC_KEY_DELAY 203
#define IDC_KEY_HOLD 204
#define IDC_WAIT_WHILE_TYPING 205
#define IDC_ALL_WINDOWS 206
#define IDC_NO_REPEAT 207
#define IDC_RETURN_FOCUS 208

// The 目标窗口 dialog: the title, the list of windows, the contains box.
#define IDD_TARGET 300
#define IDC_TARGET_TITLE 301
#define IDC_TARGET_LIST 302
#define IDC_TARGET_CONTAINS 303

// The 开始/停止热键 dialog: the standard hotkey control.
#define IDD_HOTKEY 400
#define IDC_HOTKEY 401

// The 发送格式 dialog: the keys before a message, the pause, the keys after it, the longest message.
#define IDD_SEND_FORMAT 500
#define IDC_FORMAT_BEFORE 501
#define IDC_FORMAT_PAUSE 502
#define IDC_FORMAT_AFTER 503
#define IDC_FORMAT_MAX_LENGTH 504

// The 定时 dialog: the start's box and time, the stop's box and time, 每天.
#define IDD_SCHEDULE 600
#define IDC_SCHEDULE_START_ON 601
#define IDC_SCHEDULE_START 602
#define IDC_SCHEDULE_STOP_ON 603
#define IDC_SCHEDULE_STOP 604
#define IDC_SCHEDULE_DAILY 605

#endif
