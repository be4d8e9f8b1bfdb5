#pragma once
// Every shared service of the shell in one include, for windows that use many of them. New code includes
// the header of the subject it needs.
#include "run/Help.h"
#include "run/MainFace.h"
#include "run/Placement.h"
#include "run/ProgressWindow.h"
#include "run/SharedDialogs.h"
