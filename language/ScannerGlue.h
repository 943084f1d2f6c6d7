// The seam between CMyLexer and the flex-generated scanner of FormulaLexer.l. Only the
// lexer's own sources include it.
#pragma once

class CMyLexer;

// Thrown by the scanner on a condition it cannot continue from; CMyLexer::yylex catches
// it after the message has been recorded.
struct ScannerFatalError {};

// A new scanner whose input comes from owner (null when it cannot be allocated).
void* ScannerCreate(CMyLexer* owner);
void ScannerDestroy(void* scanner);
// The next token code of the scanner (may throw ScannerFatalError).
int ScannerNext(void* scanner);
// The text of the last match.
const char* ScannerText(void* scanner);
// Bytes read into the scanner's buffer but not yet matched.
int ScannerPendingBytes(void* scanner);
// Start condition: 0 initial, 1 inside a single-quoted text, 2 inside a brace comment.
int ScannerStartCondition(void* scanner);
void ScannerSetStartCondition(void* scanner, int condition);
