// The output generators every target writes in its own way, one line each:
// the handler, its parameters, how a call reaches it (GeneratorTable.h) and
// the element kind and form it generates. Each target declares them in its
// class and its table holds them (kTargetGenerators, LadderCompilerBase.h).
// A generator that only one target writes is that target's own, in its class
// and its table. Each user defines K32_TARGET_GENERATOR; not a header of its
// own.

// ---- timers (the pre-pass) ----
K32_TARGET_GENERATOR(compile_period_timer, (int row, int col, bool inputcond), CellCondition, Timer, TimerForm::Periodic)
K32_TARGET_GENERATOR(compile_on_delay, (int row, int col), Cell, Timer, TimerForm::OnDelay)
K32_TARGET_GENERATOR(compile_off_delay, (int row, int col), Cell, Timer, TimerForm::OffDelay)

// ---- coils and copies ----
K32_TARGET_GENERATOR(compile_coil, (int row), Row, Coil, CoilForm::Normal)
K32_TARGET_GENERATOR(compile_negated_coil, (int row), Row, Coil, CoilForm::Negated)
K32_TARGET_GENERATOR(compile_copy, (int row, int firstParam), Pair, Copy, CopyForm::Single)
K32_TARGET_GENERATOR(compile_block_copy, (int row), Row, Copy, CopyForm::Block)
K32_TARGET_GENERATOR(compile_string_copy, (int row), Row, Copy, CopyForm::String)

// ---- maths ----
K32_TARGET_GENERATOR(compile_increment, (int row), Row, Maths, MathsOp::Increment)
K32_TARGET_GENERATOR(compile_decrement, (int row), Row, Maths, MathsOp::Decrement)
K32_TARGET_GENERATOR(compile_add, (int row), Row, Maths, MathsOp::Add)
K32_TARGET_GENERATOR(compile_subtract, (int row), Row, Maths, MathsOp::Subtract)
K32_TARGET_GENERATOR(compile_multiply, (int row), Row, Maths, MathsOp::Multiply)
K32_TARGET_GENERATOR(compile_divide, (int row), Row, Maths, MathsOp::Divide)
K32_TARGET_GENERATOR(compile_sqrt, (int row), Row, Maths, MathsOp::SquareRoot)
K32_TARGET_GENERATOR(compile_muldiv, (int row), Row, Maths, MathsOp::MultiplyDivide)
K32_TARGET_GENERATOR(compile_modulus, (int row), Row, Maths, MathsOp::Modulus)
K32_TARGET_GENERATOR(compile_exp, (int row), Row, Maths, MathsOp::Exp)
K32_TARGET_GENERATOR(compile_log10, (int row), Row, Maths, MathsOp::Log10)
K32_TARGET_GENERATOR(compile_sin, (int row), Row, Maths, MathsOp::Sin)
K32_TARGET_GENERATOR(compile_tan, (int row), Row, Maths, MathsOp::Tan)
K32_TARGET_GENERATOR(compile_bcd_to_bin, (int row), Row, Maths, MathsOp::BcdToBin)
K32_TARGET_GENERATOR(compile_bin_to_bcd, (int row), Row, Maths, MathsOp::BinToBcd)

// ---- word logic and rotations: one handler each, by the element's form ----
K32_TARGET_GENERATOR(compile_word_logic, (int row, WordLogicOp op), Variant, WordLogic, GeneratorTable::kEveryForm)
K32_TARGET_GENERATOR(compile_rotate, (int row, RotateDirection direction), Variant, Rotate, GeneratorTable::kEveryForm)

// ---- program flow and function blocks ----
K32_TARGET_GENERATOR(compile_jump, (int row), Row, ProgramFlow, FlowStep::Jump)
K32_TARGET_GENERATOR(compile_fb_start, (int row), Row, FunctionBlock, FunctionBlockStep::Start)
K32_TARGET_GENERATOR(compile_fb_call, (int row, int col), Cell, FunctionBlock, FunctionBlockStep::Call)
K32_TARGET_GENERATOR(compile_fb_return, (int row, bool inputcond), Condition, FunctionBlock, FunctionBlockStep::Return)

// ---- requests between RTUs of the family ----
K32_TARGET_GENERATOR(compile_data_transfer, (int row), Row, RtuData, RtuDataRequest::Transfer)
K32_TARGET_GENERATOR(compile_tx_images, (int row), Row, RtuData, RtuDataRequest::TxImages)
K32_TARGET_GENERATOR(compile_rx_update, (int row), Row, RtuData, RtuDataRequest::RxUpdate)
K32_TARGET_GENERATOR(compile_tx_update_logs, (int row), Row, RtuData, RtuDataRequest::TxUpdateLogs)
K32_TARGET_GENERATOR(compile_rx_images, (int row), Row, RtuData, RtuDataRequest::RxImages)
K32_TARGET_GENERATOR(compile_rx_update_single, (int row), Row, RtuData, RtuDataRequest::RxUpdateSingle)

// ---- event logs ----
K32_TARGET_GENERATOR(compile_event_log, (int row), Row, EventLog, EventLogStep::Define)
K32_TARGET_GENERATOR(compile_rx_log_period, (int row), Row, EventLog, EventLogStep::Period)
K32_TARGET_GENERATOR(compile_pack_logs, (int row), Row, EventLog, EventLogStep::Pack)

// ---- image capture and the pager ----
K32_TARGET_GENERATOR(compile_capture_image, (int row), Row, Image, ImageStep::Capture)
K32_TARGET_GENERATOR(compile_config_image, (int row), Row, Image, ImageStep::Configure)
K32_TARGET_GENERATOR(compile_image_stats, (int row), Row, Image, ImageStep::Statistics)
K32_TARGET_GENERATOR(compile_rx_image, (int row), Row, Image, ImageStep::Receive)
K32_TARGET_GENERATOR(compile_tx_image, (int row), Row, Image, ImageStep::Transmit)
K32_TARGET_GENERATOR(compile_pager, (int row), Row, Pager, GeneratorTable::kEveryForm)

// ---- gas and steam calculations ----
K32_TARGET_GENERATOR(compile_aga8, (int row), Row, ProcessCalc, ProcessCalcForm::Aga8)
K32_TARGET_GENERATOR(compile_aga8_detail, (int row), Row, ProcessCalc, ProcessCalcForm::Aga8Detail)
K32_TARGET_GENERATOR(compile_steam_flow, (int row), Row, ProcessCalc, ProcessCalcForm::SteamFlow)

// ---- devices outside the RTU family: one handler, by the element's record form ----
K32_TARGET_GENERATOR(compile_device_request, (int row), Row, DeviceRequest, GeneratorTable::kEveryForm)
