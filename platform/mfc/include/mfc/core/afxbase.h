#pragma once
// Common ground of the framework classes: the Windows types and services of
// the base layer, POSITION, the diagnostic macros and a few constants.
#if __has_include(<windows.h>)
#include <windows.h>
#else
#include "platform/winbase.h"
#include "platform/winstr.h"
#endif
#include <mbstring.h>
#include <tchar.h>

#include <cstdio>
#include <cstring>

#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef AFX_CDECL
#define AFX_CDECL
#endif
#ifndef AFX_INLINE
#define AFX_INLINE inline
#endif
#ifndef AFX_STATIC
#define AFX_STATIC static
#endif
#ifndef AFX_DATA
#define AFX_DATA
#endif
#ifndef AFX_NOVTABLE
#define AFX_NOVTABLE
#endif

// Repeating an identical typedef is allowed, so these stay valid when the
// base layer declares them too.
typedef DWORD LCID;
typedef UINT* PUINT;

// An opaque place in a list or map, as the collections hand it out.
struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

// Diagnostics: checks cost nothing in the builds the suite ships.
#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef ASSERT_KINDOF
#define ASSERT_KINDOF(class_name, object) ((void)0)
#endif
#ifndef ENSURE
#define ENSURE(f) ((void)0)
#endif
#ifndef DEBUG_ONLY
#define DEBUG_ONLY(f) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#define TRACE3(s, a, b, c) ((void)0)
#endif
#ifndef UNUSED
#define UNUSED(x) ((void)(x))
#endif
#ifndef UNUSED_ALWAYS
#define UNUSED_ALWAYS(x) ((void)(x))
#endif
#ifndef _countof
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif
