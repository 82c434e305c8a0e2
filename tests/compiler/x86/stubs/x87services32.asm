; Mock firmware services of the floating-point kind, 32-bit flat, as the
; test machine's service block reaches them (near calls).
bits 32

; Service 0x40: st(0) -> integer in EAX, truncated as a C cast does. Pops st(0).
float_to_int:
    push ebp
    mov ebp, esp
    sub esp, 8
    fstcw [ebp-2]
    mov ax, [ebp-2]
    or ax, 0x0C00
    mov [ebp-4], ax
    fldcw [ebp-4]
    fistp dword [ebp-8]
    fldcw [ebp-2]
    fwait
    mov eax, [ebp-8]
    leave
    ret

    times 0x40-($-$$) nop

; Service 0x4C: the double the caller left on its stack -> its cosine in st(0).
double_function:
    fld qword [esp+4]
    fcos
    ret

    times 0x80-($-$$) nop

; Service 0x44: square root of the double on the caller's stack, in st(0).
square_root:
    fld qword [esp+4]
    fsqrt
    ret

    times 0xC0-($-$$) nop

; Service 0x48: sine.
sine:
    fld qword [esp+4]
    fsin
    ret

    times 0x100-($-$$) nop

; Service 0x50: tangent.
tangent:
    fld qword [esp+4]
    fptan
    fstp st0
    ret

    times 0x140-($-$$) nop

; Service 0x68: logarithm, base 10.
logarithm:
    fldlg2
    fld qword [esp+4]
    fyl2x
    ret

    times 0x180-($-$$) nop

; Service 0x64: the top double raised to the power of the one below it.
power:
    fld qword [esp+12]
    fld qword [esp+4]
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
    ret
