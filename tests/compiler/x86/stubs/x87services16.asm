; Mock firmware services of the floating-point kind, 16-bit real mode, as
; the test machine's service block reaches them (far calls).
bits 16

; Service 0x40: st(0) -> integer, truncated as a C cast does; AX holds an
; integer result, DX:AX a long one. Pops st(0).
float_to_int:
    push bp
    mov bp, sp
    sub sp, 8
    fstcw [bp-2]
    mov ax, [bp-2]
    or ax, 0x0C00
    mov [bp-4], ax
    fldcw [bp-4]
    fistp dword [bp-8]
    fldcw [bp-2]
    fwait
    mov ax, [bp-8]
    mov dx, [bp-6]
    mov sp, bp
    pop bp
    retf

    times 0x40-($-$$) nop

; Service 0x4C: the double the caller left on its stack -> its cosine in st(0).
double_function:
    push bp
    mov bp, sp
    fld qword [bp+6]
    fcos
    pop bp
    retf
