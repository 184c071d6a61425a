#pragma once
// Control interface of the stand-in for the maker's USB access library. Tests
// and the simulated instrument load the stand-in by path (the same file the
// transport loads, so they share one instance) and reach it through these
// extra exported calls.

extern "C" {

// Answers one command: writes up to answerCapacity bytes to answer and
// returns their count; a negative result means "stay silent".
typedef int (*KV52AnswerHandler)(void* context, int deviceIndex, const char* command, int length, char* answer,
                                 int answerCapacity);

enum KV52ControlOp {
    KV52_RESET = 0,            // behaviour and counters back to the start
    KV52_REFUSE_SENDS = 1,     // the next value sends return 0
    KV52_PIECE_SIZE = 2,       // answers come in pieces of at most value bytes (0: whole)
    KV52_EMPTY_ONES = 3,       // the next value receive calls return 1 with nothing written
    KV52_SILENT = 4,           // value != 0: receive calls return 0 whatever is pending
    KV52_DELAY_POLLS = 5,      // after each send, the first value receive calls return 0
    KV52_FAIL_ENUM = 6,        // value != 0: EnumUSBFile returns 0
    KV52_FAIL_OPEN = 7,        // value != 0: OpenNamedUSB returns 0
    KV52_GET_SEND_CALLS = 100, // SendUSBMlt calls since the last reset
    KV52_GET_RECEIVE_CALLS = 101,
    KV52_GET_OPEN_CALLS = 102,
    KV52_GET_CLOSE_CALLS = 103,
    KV52_GET_LAST_INDEX = 104, // device index of the last call
};

typedef int (*KV52ControlFunc)(int op, int value);
typedef void (*KV52SetHandlerFunc)(KV52AnswerHandler handler, void* context);

// Exported as "KV52Control" and "KV52SetHandler".
int KV52Control(int op, int value);
// Null removes the handler: commands then get no answer.
void KV52SetHandler(KV52AnswerHandler handler, void* context);

} // extern "C"
