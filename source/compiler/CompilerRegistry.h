#pragma once
// Where each target's code generator plugs in. A generator library provides
// one registration function (RegisterX86Compiler, RegisterHitachiCompiler)
// that calls RegisterCompiler with a factory; the program's main and the
// tests call it before the first compile. The site window asks
// CreateCompiler for the compiler of a site's RTU type.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/CompileMessageCallback.h"
#include "compiler/LadderCompilerBase.h"

using CompilerFactory = std::function<std::unique_ptr<LadderCompilerBase>(
    std::vector<std::string> fileNames, CompileMessageCallback messageCallback)>;

// x86 for RTU type codes 0 to 4 and 9, Hitachi for the others.
CompilerTarget TargetForRtuType(int rtuType);

// Installs (or replaces) the factory of a target. Call on the GUI thread
// before compiling.
void RegisterCompiler(CompilerTarget target, CompilerFactory factory);
bool HasCompiler(CompilerTarget target);
// A new compiler for the target; null when none is registered.
std::unique_ptr<LadderCompilerBase> CreateCompiler(CompilerTarget target, std::vector<std::string> fileNames,
                                                   CompileMessageCallback messageCallback);
