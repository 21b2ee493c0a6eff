// Loading and saving a document for a command, with the file's name in what goes wrong.
#pragma once

#include <string>

class TVelaPanel;

// Loads path into panel; on failure writes "velart: PATH: REASON" to standard error and
// answers false.
bool LoadDocument(TVelaPanel& panel, const std::string& path);

// Saves panel's document to path (through a temporary file: path is whole or untouched); on
// failure writes "velart: PATH: REASON" to standard error and answers false.
bool SaveDocument(TVelaPanel& panel, const std::string& path);
