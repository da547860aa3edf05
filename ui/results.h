// The Results panel beyond the callbacks the resource binds.
#pragma once

/// Makes a newly loaded Results panel's table pick whole rows and gives it
/// its right-click menu ("Copy", Ctrl+C too, and "Save as CSV...").
void setUpResultsTable(int panel);
