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

    times 0x80-($-$$) nop

; Service 0x44: square root of the double on the caller's stack, in st(0).
square_root:
    push bp
    mov bp, sp
    fld qword [bp+6]
    fsqrt
    pop bp
    retf

    times 0xC0-($-$$) nop

; Service 0x48: sine.
sine:
    push bp
    mov bp, sp
    fld qword [bp+6]
    fsin
    pop bp
    retf

    times 0x100-($-$$) nop

; Service 0x50: tangent.
tangent:
    push bp
    mov bp, sp
    fld qword [bp+6]
    fptan
    fstp st0
    pop bp
    retf

    times 0x140-($-$$) nop

; Service 0x68: logarithm, base 10.
logarithm:
    push bp
    mov bp, sp
    fldlg2
    fld qword [bp+6]
    fyl2x
    pop bp
    retf

    times 0x180-($-$$) nop

; Service 0x64: the top double raised to the power of the one below it.
power:
    push bp
    mov bp, sp
    fld qword [bp+14]
    fld qword [bp+6]
    fyl2x
    fld st0
    frndint
    fxch
    fsub st0, st1
    f2xm1
    fld1
    faddp st1, st0
    fscale
    fstp st1
    pop bp
    retf

    times 0x1C0-($-$$) nop

; Service 0x6C: DX:AX times the long the caller pushed, in DX:AX.
long_multiply:
    push bp
    mov bp, sp
    shl edx, 16
    mov dx, ax
    mov eax, [bp+6]
    imul eax, edx
    mov edx, eax
    shr edx, 16
    pop bp
    retf

    times 0x200-($-$$) nop

; Service 0x70: the top long divided by the one below it, in DX:AX; the
; service removes both.
long_divide:
    push bp
    mov bp, sp
    mov eax, [bp+6]
    mov ecx, [bp+10]
    cmp ecx, -1
    jne .divide
    neg eax
    jmp .done
.divide:
    cdq
    idiv ecx
.done:
    mov edx, eax
    shr edx, 16
    pop bp
    retf 8

    times 0x240-($-$$) nop

; Service 0x74: the remainder of the same division.
long_modulus:
    push bp
    mov bp, sp
    mov eax, [bp+6]
    mov ecx, [bp+10]
    cmp ecx, -1
    jne .divide
    xor eax, eax
    jmp .done
.divide:
    cdq
    idiv ecx
    mov eax, edx
.done:
    mov edx, eax
    shr edx, 16
    pop bp
    retf 8
