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
